// The version every program of the project reports (--version, the banner).
#pragma once

namespace host {

inline constexpr char kVersion[] = "0.65k";

}  // namespace host
