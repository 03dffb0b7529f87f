-- The demo level: its own sky and its music.
LOG("level_0_01: level script loaded")
InitEnvironment("level_0_01.env")
AddMusicToPlayList("Ambient_1")

-- The mission state starts no music itself.
function OnStartGame()
  StartPlayList()
  LOG("level_0_01: OnStartGame")
  SetPlayerCredits(1500)
  LOG("level_0_01: credits " .. GetPlayerCredits() .. ", difficulty " .. GetLevelDifficult())
end
