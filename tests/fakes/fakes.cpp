// The fakes are header-only; this file gives the library something to build.
#include "fakes/FailingFileIO.h"
#include "fakes/FakeClock.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"
