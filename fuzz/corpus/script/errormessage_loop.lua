function _ERRORMESSAGE(m) while true do end end
error("boom")
