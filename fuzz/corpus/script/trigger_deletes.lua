-- Two timers on the same poll; the first one's action deletes itself and the
-- other, makes new triggers and then fails, so the dispatch goes on.
function Always() return 1 end
function DeleteBoth()
  a:Delete()
  b:Delete()
  for i = 1, 20 do CreateTrigger():AttachEvent(_EVENT_TIMER) end
  error("after deleting")
end
function DeleteOwn()
  c:Delete()
  return 1
end
a = CreateTrigger():AttachEvent(_EVENT_TIMER)
b = CreateTrigger():AttachEvent(_EVENT_TIMER)
c = CreateTrigger():AttachEvent(_EVENT_TIMER)
local all = { a, b, c }
for i = 1, getn(all) do
  local t = all[i]
  t:SetTime(3)
  t:AttachCondition(Always)
  t:AttachAction(DeleteBoth)
  t:Activate()
end
c:AttachCondition(DeleteOwn)
