list(APPEND TM_APP_SOURCES
    session/media/DataChannel.cpp session/media/DataChannel.h
    session/media/LocalMedia.cpp session/media/LocalMedia.h
    session/media/LocalStream.cpp session/media/LocalStream.h
    session/media/MediaClient.cpp session/media/MediaClient.h
    session/media/MediaReply.cpp session/media/MediaReply.h
    session/media/PeerConnection.cpp session/media/PeerConnection.h)
