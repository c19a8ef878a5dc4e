// The build's date as the About box and the editor's version label show it: fixed, so that every
// build of one version is the same.
#pragma once

constexpr const char kBuildDate[] = "Dec 28 2020";
