#pragma once
// The level's session: it exists while a level is set up. It owns the level's
// shots, keeps the loaded object references bound every tick, answers the game
// console commands that inspect and change the level's objects, and writes the
// world store (only its tag). Beside it, the searches through which the whole
// game finds a game object, and the sweep that deletes dead game objects from
// the trash.

#include "core/HashString.h"
#include "core/UniqID.h"
#include "effects/ProjectileManager.h"

#include <cstdint>
#include <memory>

class Game;
class GameObject;
class ObjectLinkResolver;
class StreamIn;
class StreamOut;

class GameSession
{
public:
    // The tag that is the whole world store.
    static constexpr const char* kFullStorageTag = "FullStorage";

    // Registers the session's console commands.
    explicit GameSession(Game& owner);
    // Unregisters the commands, clears the level's objects and deletes the resolver.
    virtual ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Sets up the shots and the resolver of loaded references; true.
    virtual bool Init();
    // Once per game tick: binds the loaded references; Left Ctrl + M runs the level reload test
    // (developers only, main.ini "DebugMode").
    virtual void Update(float step);

    // The world store: the tag record; true when it was written.
    static bool WriteFullStorage(StreamOut& out);
    // True when the stream holds exactly the tag record.
    static bool ReadFullStorage(StreamIn& in);

    // Kills the live game objects and empties the trash over the passes; false when objects
    // stay in the trash because something still refers to them (they are flagged all the same).
    bool ClearGameObjects(int32_t passes);
    // Empties the level as a reload would: environment, teams, scene, music, scripts, relations,
    // objects and the resources nothing uses.
    void LevelReloadTest();

    Game& GetOwner() const { return m_owner; }
    ProjectileManager& GetProjectileManager() { return m_projectiles; }

private:
    Game& m_owner;
    ProjectileManager m_projectiles;
    std::unique_ptr<ObjectLinkResolver> m_resolver;
};

// The object of that id in LAYER_GAMEOBJECT_SEARCH (the first that has it); null for id 0,
// when none has it, or when that object is dead.
GameObject* FindGameObjectByUID(UniqID id);
// The first object of LAYER_GAMEOBJECT_SEARCH with that name; null for an empty name, when
// none has it, or when that object is dead.
GameObject* FindGameObjectByName(const HashString& name);
// Flags for deletion every dead object in LAYER_GAMETRASH that nothing refers to, and lets the
// trash delete them; returns the number flagged.
int32_t EmptyGameTrash();
