#pragma once

#include "fakes/ScriptedRecorder.h"

#include <vector>

namespace zelvane::test {

// A sensor of the surroundings: what a test puts in `sent` is what it sent
// since the last look.
class SensorDevice : public ScriptedRecorder
{
public:
    std::vector<EnvironmentReading> sent;
    void takeEnvironment(std::vector<EnvironmentReading> &out) override
    {
        out.insert(out.end(), sent.begin(), sent.end());
        sent.clear();
    }
};

} // namespace zelvane::test
