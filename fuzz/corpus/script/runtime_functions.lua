local v = {x = 3, y = 4, z = 0}
return GetLength(v) + RAND(10) + RANDF(2) + sin(90) + atan2(1, 1) + mod(7, 3) + _EVENT_TIMER + TYPE_CHASECAM
