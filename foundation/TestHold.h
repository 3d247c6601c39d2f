// Test builds can hold the program at a named point, when the environment's KESTROVA_TEST_STOP
// names it: the program stops itself there, as Ctrl-Z would, and once continued waits for a
// byte on the pipe that KESTROVA_TEST_RESUME names. A test can then kill, interrupt or race the
// run at that very point, without timing. Other builds never read those variables.
#pragma once

namespace kit
{

void HoldHereForTest(const char* point);

} // namespace kit
