// QuorResult: the outcome of a QuorBase operation, success or a failure with its system code.
//
// A plain value; thread safety: none needed.
#ifndef QUORBASE_QUORRESULT_H_
#define QUORBASE_QUORRESULT_H_

#include "interfaces/SystemApi.h"
#include "quorbase/QuorBaseExport.h"

class QUORBASE_API QuorResult {
 public:
  static QuorResult Success() { return QuorResult(ERROR_SUCCESS); }
  // REQUIRES: error_code is not ERROR_SUCCESS (a failure of unknown cause is
  // ERROR_INVALID_FUNCTION).
  static QuorResult Failure(DWORD error_code) {
    return QuorResult(error_code == ERROR_SUCCESS ? ERROR_INVALID_FUNCTION : error_code);
  }

  bool Succeeded() const { return error_code_ == ERROR_SUCCESS; }
  // The system error code of a failure; ERROR_SUCCESS for a success.
  DWORD ErrorCode() const { return error_code_; }

 private:
  explicit QuorResult(DWORD error_code) : error_code_(error_code) {}

  DWORD error_code_;
};

#endif  // QUORBASE_QUORRESULT_H_
