string.find(string.rep('a', 1000000), string.rep('a', 100000) .. 'b', 1, true)
