<!DOCTYPE html>
<html lang="zh-CN">
<head><meta charset="utf-8"><title>关注微信公众号 - Marrel</title><link rel="stylesheet" href="/style.css"></head>
<body>
<div class="top"><span class="brand">Marrel</span><a href="/NewClass.aspx">最新资讯</a><a href="/Register.aspx">免费注册</a><a href="/GetPwd.aspx">找回密码</a></div>
<div class="main">
 <h1>关注 Tovarin 微信公众号</h1>
 <p>在微信中关注“Tovarin建筑工具箱”公众号，每周收到规范更新、造价信息和施工安全提示，也可以在公众号里直接留言反馈问题。</p>
 <p>用微信“扫一扫”扫描 Tovarin 中“关注：微信”窗口里的二维码，即可打开本页并关注。</p>
</div>
<div class="foot">杭州马瑞尔软件科技有限公司 · 本页由本地服务提供</div>
</body>
</html>
