for w in string.gmatch('k=v, a=(b)', '(%w+)=(%b())') do end
local s = string.gsub('hello world', '%f[%a](%a)', function(c) return c:upper() end)
string.gsub('abc', '%w', {a = 1, b = false})
