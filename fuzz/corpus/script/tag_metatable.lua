getmetatable(settag({}, newtag())).__index = print
setmetatable(settag({}, newtag()), {})
