/*
 * Fills an explosion script from one section of an INI file and owns the cache such scripts share.
 * Read takes the start explosion, the fire phase and the end explosion in turn. It assigns every
 * field, so nothing of an earlier script remains in a reused object.
 */
#include "effects/CarcassExplosionParams.h"

#include "core/INIFile.h"

namespace
{
// Each debris piece is a hull of its own; a hull's end never needs more.
constexpr int32_t kMaxDebrisPieces = 256;
} // namespace

DescriptionCache<CarcassExplosionParams>& CarcassExplosionParams::Cache()
{
    // Built on the first call; every later call returns the same cache.
    static DescriptionCache<CarcassExplosionParams> cache;
    return cache;
}

void CarcassExplosionParams::Read(const INIFile& ini, const char* s)
{
    const String none;
    start_exp_name = ini.GetString(s, "start_exp_name", none);
    // A missing count reads as 0, while a script that was never read holds -1, so code that tests
    // for "none" has to accept both.
    start_splinter_mesh_count = ini.GetInt(s, "start_splinter_mesh_count", 0);
    // Only the two "max_trow" counts go through the limit of 256; the other counts are taken as
    // written.
    start_splinter_max_trow_count = LimitDescriptionCount(ini.GetInt(s, "start_splinter_max_trow_count", 0),
                                                          "start_splinter_max_trow_count", kMaxDebrisPieces);
    start_splinter_mesh_name_suffix = ini.GetString(s, "start_splinter_mesh_name_suffix", none);
    start_splinter_fire_part_sys_name = ini.GetString(s, "start_splinter_fire_part_sys_name", none);
    start_splinter_base_scale = ini.GetFloat(s, "start_splinter_base_scale", 1.0f);
    start_splinter_add_max_scale = ini.GetFloat(s, "start_splinter_add_max_scale", 0.0f);
    // The default of -1 leaves the fire phase off in HasFirePhase; any other value, 0 included,
    // turns it on.
    fire_time_lenght = ini.GetFloat(s, "fire_time_lenght", -1.0f);
    fire_time_rand_time_add = ini.GetFloat(s, "fire_time_rand_time_add", 1.0f);
    fire_flame_efl_name = ini.GetString(s, "fire_flame_efl_name", none);
    fire_flame_count = ini.GetInt(s, "fire_flame_count", 0);
    fire_flame_size = ini.GetFloat(s, "fire_flame_size", -1.0f);
    end_exp_name = ini.GetString(s, "end_exp_name", none);
    end_splinter_mesh_count = ini.GetInt(s, "end_splinter_mesh_count", 0);
    end_splinter_max_trow_count = LimitDescriptionCount(ini.GetInt(s, "end_splinter_max_trow_count", 0),
                                                        "end_splinter_max_trow_count", kMaxDebrisPieces);
    // Reads as -1 when the key is missing, though the member starts at 1;
    // end_trash_mesh_fire_lenght differs in the same way.
    end_splinter_max_life_time = ini.GetFloat(s, "end_splinter_max_life_time", -1.0f);
    end_splinter_mesh_name_suffix = ini.GetString(s, "end_splinter_mesh_name_suffix", none);
    end_splinter_fire_part_sys_name = ini.GetString(s, "end_splinter_fire_part_sys_name", none);
    end_splinter_base_scale = ini.GetFloat(s, "end_splinter_base_scale", 1.0f);
    end_splinter_add_max_scale = ini.GetFloat(s, "end_splinter_add_max_scale", 0.0f);
    end_trash_mesh_fire_efl_name = ini.GetString(s, "end_trash_mesh_fire_efl_name", none);
    end_trash_mesh_fire_lenght = ini.GetFloat(s, "end_trash_mesh_fire_lenght", -1.0f);
    end_trash_mesh_fire_rand_time_add = ini.GetFloat(s, "end_trash_mesh_fire_rand_time_add", 1.0f);
    end_trash_mesh_fire_flame_count = ini.GetInt(s, "end_trash_mesh_fire_flame_count", 0);
    end_trash_mesh_fire_flame_size = ini.GetFloat(s, "end_trash_mesh_fire_flame_size", -1.0f);
}
