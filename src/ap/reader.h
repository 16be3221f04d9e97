#pragma once
// The AP-7252A / AP-7251 binary stream into work elements.
int read_ap_file();
