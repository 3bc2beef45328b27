#pragma once
// The kernel's DVB and I2C interfaces and libdvbv5, included the one way that compiles in C++:
// linux/dvb/frontend.h uses _IOR and friends without including <sys/ioctl.h>, and some of
// libdvbv5's headers (dvb-dev.h, dvb-v5-std.h, the name tables at the end of dvb-fe.h) declare
// their functions without extern "C".

#include <sys/ioctl.h>

#include <linux/dvb/frontend.h>
#include <linux/i2c-dev.h>

extern "C" {
#include <libdvbv5/dvb-dev.h>
#include <libdvbv5/dvb-fe.h>
#include <libdvbv5/dvb-file.h>
#include <libdvbv5/dvb-sat.h>
#include <libdvbv5/dvb-v5-std.h>
}
