local ok, e = pcall(error, {code = 1})
return loadstring("return ...")(ok, e), select("#", unpack({1, 2, 3})), string.rep("ab", 3):upper(), tostring(nil) .. os.date("%Y")
