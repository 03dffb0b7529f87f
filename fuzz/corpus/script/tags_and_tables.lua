local h = settag({id = 3}, newtag())
local t = {}
tinsert(t, h)
tinsert(t, 1, "a")
foreachi(t, function(i, v) write(tag(v), " ") end)
return tremove(t), getn(t), strfind(format("%d-%s", 4, "x"), "-")
