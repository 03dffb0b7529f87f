-- A trigger of event 6 over a ship of a flight of its own, firing on the first
-- polls it can; the action asks the context for all it offers.
function Always() return 1 end
function Act()
  local c = GetTriggerContext()
  local names = { "GetTargetObject", "GetDestination", "GetLastPosition", "GetObject", "GetPilot",
                  "GetFlight", "GetDestinationObject", "GetAssotiatedData" }
  for i = 1, getn(names) do
    if c[names[i]] then c[names[i]](c) end
  end
  LOG("fired " .. tostring(GetTriggerUnit() ~= nil))
end
local group = CreateTeam("Blue"):CreateGroup("BlueGroup")
local flight = group:CreateFlight("B1")
local pilot = CreatePilot("Hero")
local ship = CreateCarcass("fighter_a", Vector3(0, 0, 0), Vector3(0, 0, 1))
ship:AssignPilot(pilot)
flight:AddShip(ship)
local t = CreateTrigger():AttachEvent(6)
t:SetObject(ship) t:SetVolume(Vector3(0, 0, 0), 50)
t:AssotiateTrigger(t)
t:AttachCondition(Always)
t:AttachAction(Act)
t:Activate()
