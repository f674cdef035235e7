// Read by moc alone (Qt before 6.5.3), before each header it scans: its preprocessor cannot
// expand libstdc++'s visibility macro and stops at "namespace std _GLIBCXX_VISIBILITY(default)"
// in <concepts>, which the core's headers include. moc needs nothing of that namespace.
#define _GLIBCXX_VISIBILITY(V)
