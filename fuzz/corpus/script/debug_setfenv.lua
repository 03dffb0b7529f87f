debug.setfenv(io.write, {}); io.write(1)
