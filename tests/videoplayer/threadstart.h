#pragma once

// The next thread start anywhere in the process fails with EAGAIN, as it does
// when the system is out of threads.
void failNextThreadStart();
