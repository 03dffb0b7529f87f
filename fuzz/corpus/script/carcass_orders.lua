-- Ships made by name and given the ship class's tag, then ordered about; the
-- second half runs after some of them were deleted or blown up.
local carcassTag, pilotTag
for t, methods in pairs(_CLASS) do
  if methods.ApplyImpulse then carcassTag = t end
  if methods.GetPiloting then pilotTag = t end
end
local function ship(name, x, y, z)
  local h = CreatePortal(name, "", Vector3(x, y, z), Vector3(0, 0, 1))
  if h and carcassTag then settag(h, carcassTag) end
  return h
end
a = ship("fighter_a", 0, 0, 0)
b = ship("raider_a", 60, 0, 0)
c = ship("corvette_a", 0, 80, 0)
rock = ship("asteroid_b", 0, 0, 300)
gate = CreatePortal("gate_a", "", Vector3(0, -200, 0))
a:SetName("Alpha one")
LOG(a:GetName() or "no name")
a:AddModule("gun_a")
a:AddModule("cannon_a")
a:AddModule("no_such_module")
c:AddModule("radar_std")
a:Move(Vector3(100, 0, 0))
a:Move(Vector3(100, 0, 0), 1)
a:Move(Vector3(100, 0, 0), 1, 2)
b:Attack(a)
b:Attack(rock)
b:Attack(gate)
c:Dock()
c:Dock(a)
a:ComeToPortal(gate)
a:ComeToPortal(rock)
a:SetRole(3)
a:SetRole(-7)
a:SetRole(1e12)
b:ApplyImpulse(2)
b:ApplyImpulse(5, Vector3(0, 1, 0))
b:ApplyImpulse()
LOG("maneuverability " .. a:GetManeurability())
LOG(tostring(a:ImBigShip()) .. " " .. tostring(a:IsAlive()))
if pilotTag then
  local p = {id = b.id}
  settag(p, pilotTag)
  a:AssignPilot(p)
end
a:AssignPilot(b)
a:AssignPilot()
LOG(tostring(a:GetPilot()))
a:ToHangar()
a:AddModuleToInventory("gun_a", 3)
a:AddShipToInventory("fighter_a", 1)

function OnStartGame()
  b:Delete("gone")
  rock:Blow()
  rock:Blow()
  c:Delete()
  gate:Delete()
  for _, h in ipairs({a, b, c, rock}) do
    h:Move(Vector3(1, 2, 3))
    h:Attack(a)
    h:SetPosition(Vector3(5, 5, 5))
    local p = h:GetPosition()
    LOG(tostring(h:IsAlive()) .. " " .. tostring(p))
    h:ApplyImpulse(2)
    h:SetRole(2)
    h:Delete()
  end
  return 1
end
