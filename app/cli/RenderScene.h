// `quadrelle render`'s options as a scene: the default scene (or the one a session file holds),
// then every option given on the command line over it.
#pragma once

#include <QString>

#include "ProgramOptions.h"
#include "Scene.h"

// The scene of the options' first frame over Base (the session's scene, or null for the
// defaults): fills Scene and returns an empty string, or the error (an option that excludes
// the session's values). Without a seed in either, one is drawn, so that every frame of a
// sweep has the same colours.
QString SceneFromOptions(const TProgramOptions& Options, const TScene* Base, TScene& Scene);
