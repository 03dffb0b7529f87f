#pragma once
// The explosion script of a big hull: which explosions, flying splinters, hull
// fires and burning wreck it makes when it dies, read from section
// "ExplosionScript" of "data/pfx/explosionscript/" + name. The hull code keeps
// one while its hull dies and saves only its name.

#include "core/String.h"
#include "effects/DescriptionCache.h"

#include <cstdint>

class INIFile;

class CarcassExplosionParams
{
public:
    static constexpr const char* kFolder = "data/pfx/explosionscript/";
    static constexpr const char* kSection = "ExplosionScript";
    static constexpr const char* kClassName = "CarcassExplosionParams";
    // The life value passed with the start splinters; never read from a file.
    static constexpr float kStartSplinterLifeTime = 1.0f;

    CarcassExplosionParams() = default;
    CarcassExplosionParams(const CarcassExplosionParams&) = default;
    CarcassExplosionParams& operator=(const CarcassExplosionParams&) = default;
    virtual ~CarcassExplosionParams() = default;

    // Fills the script from the cache or its file; false (values kept) when the file cannot be opened.
    bool Init(const char* name) { return LoadDescription(*this, name); }
    // Reads every key; a missing key takes the reader's default, which is not always the value a
    // script that was never read holds.
    void Read(const INIFile& ini, const char* section);
    static DescriptionCache<CarcassExplosionParams>& Cache();
    // True when "fire_time_lenght" is not exactly -1.
    bool HasFirePhase() const { return fire_time_lenght != -1.0f; }

    // The values of a script that was never read: no explosions, no splinters, no fire phase.
    String start_exp_name;
    int32_t start_splinter_mesh_count = -1;
    int32_t start_splinter_max_trow_count = 0;
    String start_splinter_mesh_name_suffix;
    String start_splinter_fire_part_sys_name;
    float start_splinter_base_scale = 1.0f;
    float start_splinter_add_max_scale = 0.0f;
    float fire_time_lenght = -1.0f;
    float fire_time_rand_time_add = 1.0f;
    String fire_flame_efl_name;
    int32_t fire_flame_count = -1;
    float fire_flame_size = -1.0f;
    String end_exp_name;
    int32_t end_splinter_mesh_count = -1;
    int32_t end_splinter_max_trow_count = 0;
    float end_splinter_max_life_time = 1.0f;
    String end_splinter_mesh_name_suffix;
    String end_splinter_fire_part_sys_name;
    float end_splinter_base_scale = 1.0f;
    float end_splinter_add_max_scale = 0.0f;
    String end_trash_mesh_fire_efl_name;
    float end_trash_mesh_fire_lenght = 1.0f;
    float end_trash_mesh_fire_rand_time_add = 0.0f;
    int32_t end_trash_mesh_fire_flame_count = -1;
    float end_trash_mesh_fire_flame_size = -1.0f;
};
