string.find('', string.rep('x*', 1000000))
