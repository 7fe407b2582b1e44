// Version tag of the component class library; plug-ins compare it with the host's.
extern "C" const char* vnVclVersion() { return "1"; }
