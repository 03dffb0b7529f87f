getmetatable("").__index = {sub = function() return "changed" end}
