-- Teams, groups, flights and pilots with good and bad arguments; handles are forged by tag where
-- the creation functions are missing.
local function forge(name, id)
  for t = 1, 80 do
    local h = {id = id}
    if pcall(settag, h, t) and h[name] then return h end
  end
  return {id = id}
end
local team = CreateTeam and CreateTeam("Raiders") or forge("CheckAllegiance", 3)
local group = team.CreateGroup and team:CreateGroup("RaiderGroup") or forge("CreateFlight", 4)
local flight = group and group.CreateFlight and group:CreateFlight("R1") or forge("Patrol", 5)
local pilot = CreatePilot and CreatePilot("Raider1") or forge("GetSide", 6)
local ship = CreateCarcass and CreateCarcass("raider_a", Vector3(0, 0, 0), Vector3(0, 0, 1)) or forge("SetName", 7)
if team.CreateGroup then team:CreateGroup(""); team:CreateGroup(nil); team:CreateGroup({}) end
if team.AddPilot then team:AddPilot(pilot); team:AddPilot(ship); team:AddPilot() end
if team.CheckAllegiance then team:CheckAllegiance() end
if group and group.CreateFlight then
  group:CreateFlight(""); group:CreateFlight(12)
  group:CreateRadar(Vector3(1, 2, 3), 100, 5); group:CreateRadar()
  group:CreateShipAttachedRadar(ship); group:CreateShipAttachedRadar(pilot); group:CreateShipAttachedRadar()
  group:DeleteRadar({id = 5}); group:DeleteRadar(-1); group:DeleteRadar()
  group:HavePerk("calm"); group:HavePerk()
end
if flight and flight.Patrol then
  flight:AddShip(ship); flight:AddShip(pilot); flight:AddShip({id = 4e9})
  flight:AddPilot(pilot); flight:AddPilot(ship); flight:AddPilot()
  flight:SetLeader(ship); flight:SetLeader("x")
  flight:Dock(); flight:Dock(ship); flight:Dock({})
  flight:Attack(ship); flight:Attack(); flight:Escort(ship); flight:Escort(7)
  flight:Move(Vector3(100, 0, 0)); flight:Move(Vector3(1, 2, 3), 1); flight:Move(); flight:Move(5, 6, 7)
  flight:FocusOn()
  function Wedge(size, count) return Vector3(0, 0, 0), Vector3(size, 0, -size), Vector3(-size, 0, -size) end
  function Broken(size, count) error("no places") end
  flight:SetFormation("Wedge"); flight:SetFormation("Broken"); flight:SetFormation("Missing"); flight:SetFormation()
  flight:Patrol({Vector3(0, 0, 0), Vector3(500, 0, 0)}); flight:Patrol({Vector3(1, 1, 1)}, 0)
  flight:Patrol({n = 1e9}); flight:Patrol({n = 4097}); flight:Patrol({"x", {x = "y"}}, 0, 1); flight:Patrol()
  flight:SetOrientation(Vector3(0, 0, 0)); flight:SetOrientation(Vector3(1, 0, 0)); flight:SetOrientation()
  flight:GetPosition(); flight:GetLeader(); flight:IsAlive(); flight:GetCount(); flight:GetPilotCount()
  flight:GetPilotByNumber(1); flight:GetPilotByNumber(0); flight:GetPilotByNumber(-2147483648); flight:GetPilotByNumber()
  flight:Stop(); flight:Blow(); flight:Delete()
  flight:Stop(); flight:Blow(); flight:Delete(); flight:GetCount()
end
local pilots = {forge("GetSide", 1), forge("GetSide", 4294967295), forge("GetSide", -1)}
if CreatePilot then pilots[4] = CreatePilot("Hero") end
for i = 1, 4 do
  local p = pilots[i]
  if p and p.GetSide then
    p:Message("hello", 2); p:Message("hello", 2, "NoSuchFunction"); p:Message()
    p:GetSide(); p:HavePerk("calm"); p:HavePerk(); p:HasProperty("calm"); p:HasProperty({})
    p:GetPiloting(); p:GetGunnery(); p:GetMissiles(); p:GetElectronicsOperation()
    p:GetFlight(); p:GetFlightRole(); p:GetShip(); p:GetGroup()
    p:FocusOnFirstRocket(); p:FocusOnFirstRocket(5); p:FocusOnFirstRocket(1, 2, 3, 4)
    p:IsAlive(); p:IsInBase(); p:IsEscort(); p:IsCanSayReplica()
    p:Kill(); p:Kill(); p:GetSide(); p:IsAlive()
  end
end
