#pragma once
// Folder names as users have them, in UTF-8: a Chinese profile or folder
// name, a Polish user name, an emoji (outside the Basic Multilingual Plane,
// so a surrogate pair on Windows) and a space.

namespace quillet::test_support {

inline constexpr const char* kFolderNames[] = {"plain", "设置", "Łukasz", "😀 notes", "with space"};

}  // namespace quillet::test_support
