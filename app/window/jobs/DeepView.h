// TDeepView: the main window's deep pictures, one at a time on the job runner (the latest
// request wins). Results and progress reach the owner on the GUI thread, through the callbacks
// of the request. The computing thread also paints the picture's orbits (DeepOverlay), so that
// the GUI thread only lays them over its frame.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "DeepPart.h"
#include "DeepRenderer.h"
#include "JobRunner.h"

class TDeepView : public TJobRunner {
 public:
  // Progress: orbits done of orbits. Done: the finished picture: the part without its buffers
  // (Params, Complete) and its orbits as DeepOverlay painted them (superseded and stopped
  // requests never call it).
  struct TRequest {
    TDeepParams Params;
    std::function<void(int Done, int Orbits)> Progress;
    std::function<void(std::shared_ptr<TDeepPart> Part, QImage Overlay)> Done;
    std::function<void(const QString& Error)> Failed;
  };

  explicit TDeepView(QObject* Parent = nullptr);
  // Starts Request, stopping the running one first (without waiting for it).
  void Start(TRequest Request);
};
