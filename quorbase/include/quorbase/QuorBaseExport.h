// QUORBASE_API: marks the classes that the QuorBase shared library exports.
#ifndef QUORBASE_QUORBASEEXPORT_H_
#define QUORBASE_QUORBASEEXPORT_H_

#if defined(_WIN32)
#if defined(QUORBASE_BUILDING)
#define QUORBASE_API __declspec(dllexport)
#else
#define QUORBASE_API __declspec(dllimport)
#endif
#else
#define QUORBASE_API __attribute__((visibility("default")))
#endif

#endif  // QUORBASE_QUORBASEEXPORT_H_
