for i = 1, 2 do debug.setlocal(1, 1, 0) end
