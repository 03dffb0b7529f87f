local m = CreateMovie(_FREECAM)
for i = 1, 1000000 do m:AddPosKey(i, i, i, i) end
local t = CreateMovie(_TARGETCAM)
local list = {}
for i = 1, 4096 do list[i] = {id = i} end
for i = 1, 100000 do t:SetTarget(list) end
for i = 1, 100000 do CreateMovie(_FREECAM):Play() end
