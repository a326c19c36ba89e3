# Every built-in picture: SVG source under art/, output under System/, size in pixels.

# Skins: stretched over the 899 x 118 top bar, the 29-high bottom bar, the dialog title bars
# and the skin window's thumbnails.
foreach(_n 1 2 3 4 5 6)
    tvn_picture(skin${_n}.svg Skin/img${_n}.png 899 118)
endforeach()

# The main window's page buttons (48 x 48 over an 85 x 85 button, caption below) and its
# window buttons (24 x 24 centred in 32 x 35).
tvn_picture(btn_toolbox.svg     Skin/ModelButtons/ToolBox.png     48 48)
tvn_picture(btn_buildselect.svg Skin/ModelButtons/BuildSelect.png 48 48)
tvn_picture(btn_weather.svg     Skin/ModelButtons/Weather.png     48 48)
tvn_picture(btn_play.svg        Skin/ModelButtons/Play.png        48 48)
tvn_picture(btn_net.svg         Skin/ModelButtons/Net.png         48 48)
tvn_picture(btn_link.svg        Skin/ModelButtons/Link.png        48 48)
tvn_picture(btn_skin.svg        Skin/ModelButtons/SkinButton.png  24 24)
tvn_picture(btn_mini.svg        Skin/ModelButtons/MiniButton.png  24 24)
tvn_picture(btn_close.svg       Skin/ModelButtons/CloseButton.png 24 24)

# Share buttons of the tool box page (28 x 28 buttons without frame). The 搜狐微博 button
# shows FeiXin.png.
tvn_picture(share_qzone.svg  Skin/ModelButtons/QQ.png     24 24)
tvn_picture(share_qqwb.svg   Skin/ModelButtons/QQWB.png   24 24)
tvn_picture(share_sinawb.svg Skin/ModelButtons/SinaWB.png 24 24)
tvn_picture(share_sohu.svg   Skin/ModelButtons/FeiXin.png 24 24)
tvn_picture(share_weixin.svg Skin/ModelButtons/WeiXin.png 24 24)

# Tiles: up to 80 x 80 is drawn at its own size, so tile pictures are 72 x 72.
tvn_picture(noimage.svg    NoImage.png          72 72)
tvn_picture(adddefault.svg AddDefault.png       72 72)
tvn_picture(user.svg       DefaultUserImage.png 86 70)

# Weather kinds, in code order 0 ... 5; bitmaps on white.
tvn_picture(weather_clear.svg    Weather/pic/晴.bmp 24 24)
tvn_picture(weather_overcast.svg Weather/pic/阴.bmp 24 24)
tvn_picture(weather_rain.svg     Weather/pic/雨.bmp 24 24)
tvn_picture(weather_snow.svg     Weather/pic/雪.bmp 24 24)
tvn_picture(weather_fog.svg      Weather/pic/雾.bmp 24 24)
tvn_picture(weather_haze.svg     Weather/pic/霾.bmp 24 24)

# The same kinds beside the radio items of the weather entry dialog (35 x 35), carried inside
# the program.
tvn_builtin_picture(weather_clear.svg    weather_clear.png    35 35)
tvn_builtin_picture(weather_overcast.svg weather_overcast.png 35 35)
tvn_builtin_picture(weather_rain.svg     weather_rain.png     35 35)
tvn_builtin_picture(weather_snow.svg     weather_snow.png     35 35)
tvn_builtin_picture(weather_fog.svg      weather_fog.png      35 35)
tvn_builtin_picture(weather_haze.svg     weather_haze.png     35 35)

# Tile pictures of the default tool and game catalogues.
tvn_picture(tool_standard.svg   Tools/Standard.png   72 72)
tvn_picture(tool_ministry.svg   Tools/Ministry.png   72 72)
tvn_picture(tool_query.svg      Tools/Query.png      72 72)
tvn_picture(tool_price.svg      Tools/Price.png      72 72)
tvn_picture(tool_market.svg     Tools/Market.png     72 72)
tvn_picture(tool_calculator.svg Tools/Calculator.png 72 72)
tvn_picture(tool_editor.svg     Tools/Editor.png     72 72)
tvn_picture(game_mines.svg      Tools/Mines.png      72 72)
tvn_picture(game_cards.svg      Tools/Cards.png      72 72)
tvn_picture(game_sudoku.svg     Tools/Sudoku.png     72 72)
tvn_picture(game_mahjong.svg    Tools/Mahjong.png    72 72)
tvn_picture(game_chess.svg      Tools/Chess.png      72 72)
tvn_picture(game_2048.svg       Tools/2048.png       72 72)

# Pictures the main window carries inside the program, for when the files are missing.
tvn_builtin_picture(logo_main.svg       logo_img1.png       171 64)
tvn_builtin_picture(logo_maker.svg      logo_img2.png       170 100)
tvn_builtin_picture(skin1.svg           skin_default.png    899 118)
tvn_builtin_picture(btn_toolbox.svg     btn_ToolBox.png     48 48)
tvn_builtin_picture(btn_buildselect.svg btn_BuildSelect.png 48 48)
tvn_builtin_picture(btn_weather.svg     btn_Weather.png     48 48)
tvn_builtin_picture(btn_play.svg        btn_Play.png        48 48)
tvn_builtin_picture(btn_net.svg         btn_Net.png         48 48)
tvn_builtin_picture(btn_link.svg        btn_Link.png        48 48)
tvn_builtin_picture(btn_skin.svg        btn_SkinButton.png  24 24)
tvn_builtin_picture(btn_mini.svg        btn_MiniButton.png  24 24)
tvn_builtin_picture(btn_close.svg       btn_CloseButton.png 24 24)

# The login dialog's illustration and the logo of the not-logged-in login panel.
tvn_builtin_picture(login_picture.svg login_picture.png 141 169)
tvn_builtin_picture(login_logo.svg    login_logo.png    244 82)

# The news viewer's offline notice (129 x 145 beside its text), carried inside kvNews.
tvn_viewer_picture(news_offline.svg news_offline.png 129 145)
