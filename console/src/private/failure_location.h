#pragma once
// Where failures learn the location the program has reached: from the
// machine opened last and still open (a process runs one, tests a few).
// Services without a machine at hand (file items, number forms, pictures,
// music strings) raise their failures all the same.
namespace console::detail {

// A machine's location, from its opening to its closing.
void location_opened(const int& location);
void location_closed(const int& location);

// The location of the machine opened last; 0 when none is open.
int active_location();

}  // namespace console::detail
