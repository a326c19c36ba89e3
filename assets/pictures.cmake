# Every built-in picture: SVG source under art/, output under System/, size in pixels.
