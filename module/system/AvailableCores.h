// The cores this process may run on, as the system reports them: what sizes the worker pools.
#ifndef MODULE_SYSTEM_AVAILABLECORES_H_
#define MODULE_SYSTEM_AVAILABLECORES_H_

namespace orvmodule {

// The cores this process may run on: the hardware's, narrowed by the affinity mask and the
// control group's CPU quota where the system has them. At least 1.
unsigned AvailableCores();

}  // namespace orvmodule

#endif  // MODULE_SYSTEM_AVAILABLECORES_H_
