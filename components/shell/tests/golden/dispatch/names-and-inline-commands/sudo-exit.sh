#@ now: 0
sudo exit
