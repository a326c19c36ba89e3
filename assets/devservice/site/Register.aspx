<!DOCTYPE html>
<html lang="zh-CN">
<head><meta charset="utf-8"><title>免费注册 - Marrel</title><link rel="stylesheet" href="/style.css"></head>
<body>
<div class="top"><span class="brand">Marrel</span><a href="/NewClass.aspx">最新资讯</a><a href="/Register.aspx">免费注册</a><a href="/GetPwd.aspx">找回密码</a></div>
<div class="main">
 <h1>注册 Marrel 账户</h1>
 <p>注册后可在 Tovarin 中登录，同步您的常用工具，并第一时间收到软件更新与行业资讯。</p>
 <form class="box" method="post" action="/Register.aspx">
  <label for="user">用户名</label><input id="user" name="user" maxlength="20" placeholder="4～20个字符">
  <label for="pwd">密码</label><input id="pwd" name="pwd" type="password" placeholder="至少6位">
  <label for="pwd2">确认密码</label><input id="pwd2" name="pwd2" type="password">
  <label for="mobile">手机号码</label><input id="mobile" name="mobile" maxlength="11">
  <label for="mail">电子邮箱</label><input id="mail" name="mail" type="email">
  <button type="submit">同意协议并注册</button>
 </form>
</div>
<div class="foot">杭州马瑞尔软件科技有限公司 · 本页由本地服务提供</div>
</body>
</html>
