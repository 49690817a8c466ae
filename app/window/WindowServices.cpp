/*
 * Ties a runner's errors and its board to the window's own.
 */
#include "WindowServices.h"

#include "JobRunner.h"

void IWindowServices::Enlist(TJobRunner& Runner) {
  Runner.OnError = [this](const QString& Error) { ReportError(Error); };
  Runner.SetBoard(&Board());
}
