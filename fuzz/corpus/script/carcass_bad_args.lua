-- Every ship method with wrong counts, wrong kinds, plain tables and ids that
-- name nothing.
local methods
for t, m in pairs(_CLASS) do
  if m.ApplyImpulse then methods = m end
end
if not methods then return end
local selves = {{id = 1}, {id = -1}, {id = 4e9}, {id = 0/0}, {}, "text", 7, false}
local args = {false, "x", 3, {}, {id = 2}, Vector3(1, 2, 3), Quaternion(0, 0, 0, 1), {n = 1e9}}
for name, f in pairs(methods) do
  f()
  for _, self in ipairs(selves) do
    f(self)
    for _, a in ipairs(args) do
      f(self, a)
      f(self, a, a)
      f(self, a, a, a)
      f(self, a, a, a, a)
    end
  end
end
