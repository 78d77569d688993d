#@ depth: 31
sudo -u bob sudo whoami; whoami
