local s = ''
while true do s = s .. string.rep('x', 1000) end
