// TPictureFiles: the window's pictures as files, Image → Save, Export as BMP and Copy picture.
// Save writes the plot's frame, Export as BMP a rendering of the view at a chosen width; the
// files are written on the picture writer's thread while the window answers (the busy cursor
// shows meanwhile), and the outcome is told when the writer hands it back.
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QImage;
class QMenu;
class QProgressDialog;
class TPictureWriter;
class IWindowServices;

class TPictureFiles : public QObject {
 public:
  explicit TPictureFiles(IWindowServices& Window);
  // Pictures handed over are written before it goes.
  ~TPictureFiles() override;

  // The commands, at the end of Image.
  void CreateActions(QMenu* Image);

  void aSaveExecute();
  void aExportBMPExecute();
  void aCopyPictureExecute();

  // The file-save dialog of Save and Export: "Windows Bitmap (*.bmp)" first and by default,
  // then "PNG image (*.png)", in the folder last chosen, with SuggestedPictureName. On
  // confirmation returns true with the chosen file, whose extension gives the format (a name
  // without one gets the chosen type's); a name of another type is refused (raises).
  bool ExecuteSaveDialog(QString& FileName);
  // "henon-<angle>.bmp", the map's angle with four decimals and "." whatever the locale.
  static QString SuggestedPictureName();
  // Hands Picture to the picture writer and returns at once; the window shows the busy cursor
  // until every picture handed over is written. A failure is reported (naming the file and
  // why) when the writer hands the outcome back, a success by "Saved <file>" on the status bar.
  void WritePictureFile(const QImage& Picture, const QString& FileName);
  // A picture handed to WritePictureFile is still being written, or its outcome is not yet
  // reported.
  bool PicturesBeingWritten() const;

  // The folder of the last file chosen for a picture or an export; empty: none yet.
  const QString& Folder() const { return FFolder; }
  void SetFolder(const QString& Folder) { FFolder = Folder; }

 private:
  friend class TMainWindowProbe;

  void PictureWritten(const QString& FileName, const QString& Error);

  IWindowServices& FWindow;
  QAction* aSave = nullptr;
  QAction* aExportBMP = nullptr;
  QAction* aCopyPicture = nullptr;
  TPictureWriter* FPictureWriter = nullptr;  // owned; created with the first picture
  bool FWriteCursor = false;                 // the busy cursor of the picture writer is set
  QString FFolder;
  QProgressDialog* FExportProgress = nullptr;  // shown from an export's rendering to its file
};
