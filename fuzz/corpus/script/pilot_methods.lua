-- Every pilot method on a pilot, a forged handle and a handle of the wrong class.
local function forge(name, id)
  for t = 1, 80 do
    local h = {id = id}
    if pcall(settag, h, t) and h[name] then return h end
  end
  return {id = id}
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
