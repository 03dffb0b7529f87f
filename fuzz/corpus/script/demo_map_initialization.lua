-- Run first by the main menu and by every level load. It defines the hooks the
-- game calls; a level's own scripts replace the ones they need.

-- A level that defines no start of its own starts nothing; this also drops the
-- start of the level that ran before, since a reset keeps functions.
function OnStartGame() end

-- Runs the scripts that the level folder's "level.lst" names, in its order:
-- 1 when all ran, 0 (logged) at the first that failed.
function LoadLevel(folder)
  local names = dofile(folder .. "level.lst")
  if type(names) ~= "table" then
    LOG("LoadLevel: " .. folder .. "level.lst lists no scripts")
    return 0
  end
  for i = 1, getn(names) do
    if not ExecuteScriptFile(folder .. names[i]) then
      LOG("LoadLevel: " .. folder .. names[i] .. " failed")
      return 0
    end
  end
  return 1
end

-- A pilot's jamming and repair skill: what its ship's jammers, anti-missile
-- systems and repairers really give. The demo's pilots change nothing.
function ModifyJammerPower(pilot, power) return power end
-- What becomes of the pilot of a destroyed fighter or corvette: 1 a rescue pod,
-- 2 death, 3 home to the base. The demo's pilots die with their ship.
function Case_Eject(pilot) return 2 end
function ModifyRepairmentSpeed(pilot, speed) return speed end

-- The hooks through which piloted ships, their guns and rockets, and the pilots
-- ask the mission for its rules. These leave every value as the game computed
-- it; a level replaces the ones it wants to change. Without them a piloted ship
-- would have no speed, no steering and no range, and take no damage.
function ModifyShipMaxSpeed(pilot, value) return value end
function ModifyShieldRestoreSpeed(pilot, value) return value end
function ModifyShipSteeringPower(pilot, value) return value end
function UpgradeDamageToCriticalHit(pilot, damage) return 0, damage end
function ReduceDamageIfPilotIsHardToKill(pilot, damage) return damage end
function ModifyGunMaxDistance(pilot, value) return value end
function ModifyGunDispersion(pilot, value) return value end
function ImproveSmallGun(pilot, skill, damage) return skill, damage end
function ImproveBigGun(pilot, skill, damage) return skill, damage end
function ImproveLaser(pilot, skill, damage) return skill, damage end
function ModifyMissileMaxDistance(pilot, value) return value end
function ModifyRocketDamageOnLaunch(pilot, damage) return damage end
function ModifyMissileDamageOnLaunch(pilot, damage) return damage end
function ModifyAntiJammerPower(pilot, value) return value end

-- Experience and courage.
function ModifyGainedExperience(pilot, amount) return amount end
function PilotIsFearless(pilot) return 0 end
-- A kill's experience by the victim's threat: the killer's points, then every other pilot's.
function CalculateExpPoints(threat) return threat * 10, threat * 2 end

-- The duels of the fighter tasks: whether the first pilot attacks the second at all (three times
-- in four), and whether it wins a head-on pass (one time in two).
function Case_Attack(attacker, target)
  if RAND(4) < 3 then return 1 end
  return 0
end
function Case_AttackFrontal(attacker, target)
  return RAND(2)
end

-- The escorts' places around the escorted hull, in its frame (x right, y up, z
-- ahead): the even indices on its right and the odd ones on its left, each pair
-- a row further back; index -1 is the place above it.
function escortDispatcher(ownerSize, escortSize, index)
  local side = ownerSize * 0.5 + escortSize * 2
  if index < 0 then return Vector3(0, side, 0) end
  local row = floor(index / 2)
  if mod(index, 2) == 1 then side = -side end
  return Vector3(side, 0, -row * escortSize * 3)
end

-- The skills, when AI.ini lets the scripts compute them: the stored values.
function CalculatePiloting(pilot, value) return value end
function CalculateGunsSkill(pilot, value) return value end
function CalculateRocketsSkill(pilot, value) return value end
function CalculateElectronicWarfareSkill(pilot, value) return value end

-- What the player's pilot may buy with experience, and for how much.
HeroPropertyCosts = {
  steady_hands = 100,
  quick_reflexes = 120,
  iron_nerves = 150,
  eagle_eye = 100,
  hawk_eye = 250,
}

function CanAddProperty_Hero(pilot, name)
  if HeroPropertyCosts[name] then return 1 end
  return 0
end

function GetPropertyCost_Hero(name)
  return HeroPropertyCosts[name] or -1
end

-- A flight formation the missions may name: a wedge behind the leader, each pair of places one
-- step further out and back (a step is twice the flight's largest ship size).
function WedgeFormation(size, count)
  local d = 2 * size
  return Vector3(0, 0, 0), Vector3(d, 0, -d), Vector3(-d, 0, -d),
         Vector3(2 * d, 0, -2 * d), Vector3(-2 * d, 0, -2 * d), Vector3(3 * d, 0, -3 * d)
end

-- The places of n selected flights moving together, around the formation's centre with +Z
-- forward: a wedge, the first flight at its tip and each pair further out and back by the
-- spacing r.
function group_formation(r, n)
  local places = {}
  for m = 1, n do
    local rank = floor(m / 2)
    local side = 1
    if mod(m, 2) == 1 then side = -1 end
    places[m] = Vector3(side * rank * r, 0, -rank * r)
  end
  return places
end
