list(APPEND TM_APP_SOURCES
    session/files/transfer/ChunkedFileReceiver.cpp session/files/transfer/ChunkedFileReceiver.h
    session/files/transfer/ChunkedFileSender.cpp session/files/transfer/ChunkedFileSender.h
    session/files/transfer/FileChannelLink.h
    session/files/transfer/FileChunkFrame.cpp session/files/transfer/FileChunkFrame.h
    session/files/transfer/FileJobLabel.cpp session/files/transfer/FileJobLabel.h
    session/files/transfer/IncomingFile.cpp session/files/transfer/IncomingFile.h
    session/files/transfer/OutgoingFile.cpp session/files/transfer/OutgoingFile.h
    session/files/transfer/ReceivedFileStore.cpp session/files/transfer/ReceivedFileStore.h
    session/files/transfer/TransferProgress.cpp session/files/transfer/TransferProgress.h)
