<!DOCTYPE html>
<html lang="zh-CN">
<head><meta charset="utf-8"><title>找回密码 - Marrel</title><link rel="stylesheet" href="/style.css"></head>
<body>
<div class="top"><span class="brand">Marrel</span><a href="/NewClass.aspx">最新资讯</a><a href="/Register.aspx">免费注册</a><a href="/GetPwd.aspx">找回密码</a></div>
<div class="main">
 <h1>找回密码</h1>
 <p>请输入注册时填写的用户名和电子邮箱，我们会把重设密码的链接发送到您的邮箱。</p>
 <form class="box" method="post" action="/GetPwd.aspx">
  <label for="user">用户名</label><input id="user" name="user" maxlength="20">
  <label for="mail">电子邮箱</label><input id="mail" name="mail" type="email">
  <button type="submit">发送重设邮件</button>
 </form>
</div>
<div class="foot">杭州马瑞尔软件科技有限公司 · 本页由本地服务提供</div>
</body>
</html>
