return string.rep("", 2^31 - 1), ("ab"):rep(2^31 - 1)
