debug.setmetatable(nil, {__index = string})
debug.setmetatable(0, {__add = function() return 0 end})
