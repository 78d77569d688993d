dirname bin
