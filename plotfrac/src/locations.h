#pragma once
// Location numbers that failures report, one for each step that can fail.
namespace plotfrac::location {
inline constexpr int title = 100;
inline constexpr int overview_picture = 1040;
inline constexpr int cursor = 1100;
inline constexpr int confirm = 1300;
inline constexpr int plotting = 2000;
inline constexpr int save_name = 3010;
inline constexpr int save_picture = 3040;
inline constexpr int save_params = 3050;
inline constexpr int load_name = 4010;
inline constexpr int load_params = 4050;
inline constexpr int load_picture = 4080;
}  // namespace plotfrac::location
